// Fenêtre de détail (lecture seule) d'une société, d'un contrat ou d'un litige, et ses boutons de copie.
// Publie : showDetailModal, sjGenreDetail, sjDetail, sjFicheLitigeTexte, sjFicheContratTexte.
// Attend : closeM, DB, editCtr, editLit, editSoc, fmtDate, openM, openTimeline, sjEchanges, sjJours,
// sjRegistres.
'use strict';
const { _echCopierTexte } = sjEchanges;
const { _echEuros, _ECH_ICONE_SOCIETE } = sjRegistres;


function _echTexte(v) { return v === null || v === undefined ? '' : String(v); }
function _echOuTiret(v) { const t = _echTexte(v); return t === '' ? '–' : t; }
function _echDate(v) { return _echTexte(v) ? fmtDate(_echTexte(v)) : '–'; }
function _echTagsListe(tags) { return Array.isArray(tags) && tags.length ? tags.join(', ') : '–'; }
function _echMontant(v) { return _echEuros(v) || '–'; }

// Titre (texte, ou fragment html`…` avec une icône), lignes [libellé, valeur en texte] et boutons
// d'une fenêtre de détail.
function sjDetail(db, type, i) {
  const r = db[type] && db[type][i];
  if (!r || typeof r !== 'object') return null;
  if (type === 'soc') {
    const contrats = (db.ctr || []).filter((c) => c && c.soc && (c.soc === r.nom || c.soc === r.ref)).length;
    const litiges = (db.lit || []).filter((l) => l && r.nom && l.adv === r.nom).length;
    return {
      titre: html`${_ECH_ICONE_SOCIETE} ${r.nom}`,
      lignes: [
        ['Forme juridique', _echOuTiret(r.forme)], ['SIREN', _echOuTiret(r.siren)], ['Pays', _echOuTiret(r.pays)],
        ['Adresse', _echOuTiret(r.adresse)], ['Capital', _echEuros(r.capital) || _echOuTiret(r.capital)],
        ['Statut', _echOuTiret(r.stat)], ['Tags', _echTagsListe(r.tags)],
        ['Contrats liés', contrats + ' contrat(s)'], ['Litiges liés', litiges + ' litige(s)'],
      ],
      boutons: ['Fermer', 'Modifier'],
    };
  }
  if (type === 'ctr') {
    let jours = '–';
    if (_echTexte(r.fin)) {
      const d = sjJours(r.fin);
      jours = d > 0 ? d + ' j' : 'Expiré';
    }
    return {
      titre: _echTexte(r.ref) + ' — ' + _echTexte(r.titre),
      lignes: [
        ['Titre', _echOuTiret(r.titre)], ['Type', _echOuTiret(r.type)], ['Partie', _echOuTiret(r.partie)],
        ['Société', _echOuTiret(r.soc)], ['Début', _echDate(r.debut)], ['Fin', _echDate(r.fin)],
        ['Jours restants', jours], ['Valeur', _echMontant(r.val)], ['Statut', _echOuTiret(r.stat)],
        ['Tags', _echTagsListe(r.tags)], ['Notes', _echOuTiret(r.notes)],
      ],
      boutons: ['Copier', 'Fermer', 'Modifier'],
    };
  }
  if (type === 'lit') {
    return {
      titre: _echTexte(r.ref) + ' — ' + _echTexte(r.obj),
      lignes: [
        ['Objet', _echOuTiret(r.obj)], ['Adversaire', _echOuTiret(r.adv)], ['Juridiction', _echOuTiret(r.jur)],
        ['Niveau', _echOuTiret(r.niv)], ['Risque', _echMontant(r.risque)], ['Honoraires', _echMontant(r.honoraires)],
        ['Avocat', _echOuTiret(r.avocat)], ['Date', _echDate(r.date)], ['Statut', _echOuTiret(r.stat)],
        ['Tags', _echTagsListe(r.tags)],
      ],
      boutons: ['Copier la fiche', 'Fermer', 'Timeline', 'Modifier'],
    };
  }
  return null;
}

function sjFicheLitigeTexte(l) {
  const lignes = [
    '═══ FICHE LITIGE ═══',
    'Référence : ' + _echOuTiret(l.ref),
    'Objet : ' + _echOuTiret(l.obj),
    'Adversaire : ' + _echOuTiret(l.adv),
    'Juridiction : ' + _echOuTiret(l.jur),
    'Niveau de risque : ' + _echOuTiret(l.niv),
    'Risque financier : ' + _echMontant(l.risque),
    'Honoraires : ' + _echMontant(l.honoraires),
    "Date d'ouverture : " + _echDate(l.date),
    'Prochaine audience : ' + _echDate(l.aud),
    'Statut : ' + _echOuTiret(l.stat),
    'Tags : ' + _echTagsListe(l.tags),
    '',
  ];
  if (_echTexte(l.notes)) lignes.push('═══ NOTES ═══', _echTexte(l.notes), '');
  const evs = Array.isArray(l.events) ? l.events.filter((e) => e && typeof e === 'object') : [];
  if (evs.length) {
    lignes.push('═══ CHRONOLOGIE (' + evs.length + ' événements) ═══');
    evs.forEach((e) => lignes.push((_echTexte(e.date) ? fmtDate(_echTexte(e.date)) : '??/??/????') + ' | ' +
      (_echTexte(e.type) || '?') + ' | ' + _echTexte(e.desc)));
  }
  const checks = Array.isArray(l.checks) ? l.checks.filter((c) => c && typeof c === 'object') : [];
  if (checks.length) {
    lignes.push('', '═══ CHECKLIST ═══');
    checks.forEach((c) => lignes.push((c.done ? '☑' : '☐') + ' ' + _echTexte(c.txt !== undefined ? c.txt : c.t) +
      (_echTexte(c.phase) ? ' (' + _echTexte(c.phase) + ')' : '')));
  }
  return lignes.join('\n');
}

function sjFicheContratTexte(c) {
  return [
    '═══ FICHE CONTRAT ═══',
    'Référence : ' + _echOuTiret(c.ref), 'Titre : ' + _echOuTiret(c.titre), 'Type : ' + _echOuTiret(c.type),
    'Partie : ' + _echOuTiret(c.partie), 'Société : ' + _echOuTiret(c.soc), 'Début : ' + _echDate(c.debut),
    'Fin : ' + _echDate(c.fin), 'Valeur : ' + _echMontant(c.val), 'Statut : ' + _echOuTiret(c.stat),
    'Tags : ' + _echTagsListe(c.tags), 'Notes : ' + _echOuTiret(c.notes),
  ].join('\n');
}

function _echFermerDetail() {
  const bg = document.getElementById('detail-modal-bg');
  if (!bg) return;
  closeM('detail-modal-bg');
  bg.remove();
}

// Les genres de fenêtre ajoutés par les parties chargées ensuite (« presc » : la prescription d'un
// litige) ; les trois registres ont la fenêtre ci-dessous.
const _echGenresDetail = {};
function sjGenreDetail(type, ouvrir) { _echGenresDetail[type] = ouvrir; }

function showDetailModal(type, index) {
  if (Object.prototype.hasOwnProperty.call(_echGenresDetail, type)) return _echGenresDetail[type](index);
  const i = Number(index);
  const d = sjDetail(DB, type, i);
  if (!d) return;
  _echFermerDetail();
  const bg = document.createElement('div');
  bg.id = 'detail-modal-bg';
  bg.className = 'modal-bg';
  const boite = document.createElement('div');
  boite.className = 'modal';
  boite.style.width = '560px';
  boite.style.maxWidth = '96vw';
  const h = document.createElement('h3');
  h.innerHTML = html`${d.titre}`;
  boite.appendChild(h);
  d.lignes.forEach(([libelle, valeur]) => {
    const ligne = document.createElement('div');
    ligne.className = 'detail-ligne';
    const l = document.createElement('span');
    l.className = 'detail-libelle';
    l.textContent = libelle;
    const v = document.createElement('strong');
    v.className = 'detail-valeur';
    v.textContent = valeur;
    ligne.append(l, v);
    boite.appendChild(ligne);
  });
  const pied = document.createElement('div');
  pied.className = 'ma';
  const r = DB[type][i];
  d.boutons.forEach((nom) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'btn ' + (nom === 'Modifier' ? 'btn-g' : (nom === 'Fermer' ? 'btn-e' : ''));
    b.textContent = nom;
    b.addEventListener('click', () => {
      if (nom === 'Fermer') { _echFermerDetail(); return; }
      if (nom === 'Modifier') {
        _echFermerDetail();
        const route = { soc: editSoc, ctr: editCtr, lit: editLit }[type];
        if (route) route(i);
        return;
      }
      if (nom === 'Timeline') {
        _echFermerDetail();
        openTimeline(i);
        return;
      }
      const texte = type === 'lit' ? sjFicheLitigeTexte(r) : sjFicheContratTexte(r);
      _echCopierTexte(texte).then(() => {
        b.textContent = '✓ Copié !';
        setTimeout(() => { b.textContent = nom; }, 2000);
      }, () => {});
    });
    pied.appendChild(b);
  });
  boite.appendChild(pied);
  bg.appendChild(boite);
  bg.addEventListener('click', (e) => { if (e.target === bg) _echFermerDetail(); });
  document.body.appendChild(bg);
  openM('detail-modal-bg');
}
