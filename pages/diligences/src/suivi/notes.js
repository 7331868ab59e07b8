// Notes rapides : le bouton flottant, le panneau, le lien vers un litige ou un contrat.
// Une note nomme la fiche liée par sa référence (« lit:LIT-0003 », marquée linkPar « ref ») : une
// position dans la liste changerait au premier tri. Les notes d'avant (« lit:1 ») retrouvent leur fiche
// par la référence écrite dans leur libellé, jamais par la position.
// Publie : sjNoteOuvrir, sjNoteFermer, sjNoteEnregistrer, renderNotesRecentes, sjNoteCible,
//   sjNoteOuvrirLien.
// Attend : DB, goPage, openTimeline, persist, showDetailModal, sjAuDemarrage, sjProfils, sjSuivi.
'use strict';
const { _pfMessage } = sjProfils;
const { _sjIconeDe } = sjSuivi;

function _sjNoteEl(id) {
  return typeof document !== 'undefined' ? document.getElementById(id) : null;
}

// La liste des liens : deux entrées fixes, puis un groupe « Litiges » et un groupe « Contrats »
// refaits à chaque ouverture.
function _sjNoteLiens() {
  const choix = _sjNoteEl('note-link');
  if (!choix) return;
  const groupe = function (libelle, liste, prefixe, champ) {
    if (!Array.isArray(liste) || !liste.length) return '';
    return html`<optgroup label="${libelle}">${liste.map(function (r) {
      const texte = String((r && r.ref) || '') + ' — ' + String((r && r[champ]) || '').slice(0, 30);
      return html`<option value="${prefixe + ':' + String((r && r.ref) || '')}">${texte}</option>`;
    })}</optgroup>`;
  };
  choix.innerHTML = html`<option value="">Sans lien</option><option value="general">Note générale</option>${
    groupe('Litiges', DB.lit, 'lit', 'obj')}${groupe('Contrats', DB.ctr, 'ctr', 'titre')}`;
  choix.value = '';
}

// Les cinq dernières notes, la plus récente d'abord.
function renderNotesRecentes() {
  const zone = _sjNoteEl('note-recent');
  if (!zone) return;
  const notes = Array.isArray(DB._notes) ? DB._notes : [];
  if (!notes.length) {
    zone.innerHTML = '<div class="note-vide">Aucune note</div>';
    return;
  }
  zone.innerHTML = html`${notes.slice(-5).reverse().map(function (n) {
    const texte = String((n && n.text) || '');
    const court = texte.length > 80 ? texte.slice(0, 80) + '…' : texte;
    const i = notes.indexOf(n);
    let lien = '';
    if (n && n.link) {
      lien = html` <span class="note-lien" aria-label="lié à">\uD83D\uDD17</span> ${sjNoteCible(n)
        ? html`<button type="button" class="note-ouvrir" data-note-i="${i}" title="Ouvrir la fiche">${n.link}</button>`
        : n.link}`;
    }
    return html`<div class="note-item"><div class="note-texte">${court}</div><div class="note-meta">${n.time || ''}${lien}</div></div>`;
  })}`;
}

// La fiche qu'une note désigne : { type: 'lit' | 'ctr', ref }, ou null (pas de lien, note générale,
// ou note ancienne dont le libellé ne dit pas la référence).
function sjNoteCible(n) {
  const m = n && typeof n.linkRef === 'string' ? /^(lit|ctr):([\s\S]+)$/.exec(n.linkRef) : null;
  if (!m) return null;
  if (n.linkPar === 'ref') return { type: m[1], ref: m[2] };
  // Note d'avant : « lit:<position> » au moment de l'écrire ; son libellé « <réf> — <objet> » dit quelle
  // fiche c'était.
  const libelle = String(n.link || '');
  const coupe = libelle.indexOf(' \u2014 ');
  const ref = (coupe < 0 ? libelle : libelle.slice(0, coupe)).trim();
  return ref ? { type: m[1], ref: ref, suite: coupe < 0 ? null : libelle.slice(coupe + 3) } : null;
}

// Vrai quand l'enregistrement est bien celui du libellé d'une note d'avant : même référence et même
// début d'objet (ou de titre), faute de quoi une référence redonnée après une remise à zéro
// ouvrirait une autre fiche.
function _sjNoteMemeFiche(cible, r) {
  if (!r || r.ref !== cible.ref) return false;
  if (cible.suite === undefined || cible.suite === null) return true;
  return String((cible.type === 'lit' ? r.obj : r.titre) || '').slice(0, 30) === cible.suite;
}

// Ouvre la fiche liée à la note n° i : le dossier d'un litige, la fenêtre de détail d'un contrat. Une
// fiche qui n'existe plus le dit, sans jamais en ouvrir une autre.
function sjNoteOuvrirLien(i) {
  const n = Array.isArray(DB._notes) ? DB._notes[i] : null;
  const cible = sjNoteCible(n);
  if (!cible) return false;
  const liste = Array.isArray(DB[cible.type]) ? DB[cible.type] : [];
  let idx = -1;
  for (let k = 0; k < liste.length; k++) if (_sjNoteMemeFiche(cible, liste[k])) { idx = k; break; }
  if (idx < 0) {
    _pfMessage('Fiche introuvable : ' + cible.ref, 'err');
    return false;
  }
  sjNoteFermer();
  if (cible.type === 'lit') {
    goPage('litiges');
    setTimeout(function () { openTimeline(idx); }, 120);
  } else {
    showDetailModal('ctr', idx);
  }
  return true;
}

function sjNoteOuvrir() {
  const panneau = _sjNoteEl('note-panel');
  if (!panneau) return;
  _sjNoteLiens();
  renderNotesRecentes();
  panneau.classList.add('open');
  const champ = _sjNoteEl('note-text');
  if (champ) setTimeout(function () { champ.focus(); }, 30);
}

function sjNoteFermer() {
  const panneau = _sjNoteEl('note-panel');
  if (panneau) panneau.classList.remove('open');
}

// L'heure d'une note, comme la montre le français, espaces insécables ordinaires.
function _sjNoteHeure(d) {
  return d.toLocaleString('fr-FR').replace(/\u202f/g, '\u00a0');
}

// sjNoteEnregistrer() : la note, sa ligne de journal, un seul enregistrement.
function sjNoteEnregistrer() {
  const champ = _sjNoteEl('note-text');
  const texte = champ ? String(champ.value).trim() : '';
  if (!texte) return false;
  const choix = _sjNoteEl('note-link');
  const valeur = choix ? String(choix.value || '') : '';
  let libelle = '';
  if (valeur && choix && choix.options && choix.selectedIndex >= 0) {
    const option = choix.options[choix.selectedIndex];
    libelle = option ? String(option.textContent) : '';
  }
  const maintenant = new Date();
  if (!Array.isArray(DB._notes)) DB._notes = [];
  if (!Array.isArray(DB._journal)) DB._journal = [];
  const note = { text: texte, link: libelle, linkRef: valeur, time: _sjNoteHeure(maintenant), type: 'note' };
  if (/^(lit|ctr):/.test(valeur)) note.linkPar = 'ref';
  DB._notes.push(note);
  DB._journal.push({
    type: 'note', icon: _sjIconeDe('note'), title: 'Note ajoutée', desc: texte.slice(0, 100), link: libelle,
    time: maintenant.toISOString(),
  });
  persist();
  if (champ) champ.value = '';
  if (choix) choix.value = '';
  renderNotesRecentes();
  _pfMessage('Note enregistrée');
  return true;
}

sjAuDemarrage(function () {
  document.addEventListener('click', function (e) {
    const t = e.target;
    if (!t || typeof t.closest !== 'function') return;
    if (t.closest('#fab-note')) {
      const panneau = _sjNoteEl('note-panel');
      if (panneau && panneau.classList.contains('open')) sjNoteFermer(); else sjNoteOuvrir();
    } else if (t.closest('#note-close')) {
      sjNoteFermer();
    } else if (t.closest('#note-save')) {
      sjNoteEnregistrer();
    } else if (t.closest('.note-ouvrir')) {
      sjNoteOuvrirLien(Number(t.closest('.note-ouvrir').getAttribute('data-note-i')));
    }
  });
});

if (!Array.isArray(DB._notes)) DB._notes = [];
