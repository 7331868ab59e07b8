// « Point sur le dossier » : ce que la fiche d'un litige dit elle-même (échéances, activité, manques).
// Publie : pdConstats (pur), renderPointDossier.
// Attend : calcPresc, currentLitIdx, DB, editLit, fmtDate, pdRel, prescNom, sjIso, sjKey, sjLitige,
// sjMontantLu, sjNivLabel, sjOuvert.
'use strict';
const { _litDate, _litEcart } = sjLitige;

// Jours entiers d'aujourd'hui à la date iso (positif : à venir), NaN sans date.
function _pdJours(iso, auj) {
  const d = _litDate(iso);
  return d ? _litEcart(auj, d) : NaN;
}

// Les constats d'un litige, en trois colonnes de lignes { ton, titre, detail } (texte brut).
// ton : '' (aucun), 'info', 'ok', 'warn' ou 'danger'.
function pdConstats(l, auj) {
  auj = auj || new Date();
  const ouvert = sjOuvert(l);
  const evs = (Array.isArray(l.events) ? l.events : [])
    .filter((e) => e && _litDate(e.date))
    .slice().sort((a, b) => String(a.date).slice(0, 10).localeCompare(String(b.date).slice(0, 10)));
  const type = (e) => String(e.type || '');
  const ligne = (ton, titre, detail) => ({ ton, titre, detail: detail || '' });
  const echeances = [], activite = [], manques = [];

  // Échéances
  const aud = _litDate(l.aud) ? String(l.aud).slice(0, 10) : '';
  const dAud = aud ? _pdJours(aud, auj) : NaN;
  if (aud && dAud >= 0) {
    echeances.push(ligne(dAud <= 7 ? 'danger' : dAud <= 30 ? 'warn' : 'info', 'Audience ' + pdRel(dAud), fmtDate(aud)));
  } else if (aud && ouvert) {
    echeances.push(ligne('warn', 'Audience passée (' + fmtDate(aud) + ')', 'Indiquez son issue dans la frise ou la prochaine date dans la fiche.'));
  } else if (!aud && ouvert) {
    echeances.push(ligne('', 'Aucune audience prévue'));
  }
  if (!ouvert) {
    const cle = sjKey(l.stat);
    echeances.push(ligne('ok', 'Dossier clôturé', cle === 'cloture gagne' ? 'Issue favorable' : cle === 'cloture perdu' ? 'Issue défavorable' : ''));
  }
  const suivant = evs.find((e) => _pdJours(e.date, auj) > 0 && String(e.date).slice(0, 10) !== aud);
  if (suivant) {
    const d = _pdJours(suivant.date, auj);
    echeances.push(ligne('info', type(suivant) + ' ' + pdRel(d), fmtDate(String(suivant.date).slice(0, 10)) + (suivant.desc ? ' · ' + suivant.desc : '')));
  }
  if (ouvert) {
    const p = calcPresc(l, auj);
    const jjmmaaaa = (d) => fmtDate(sjIso(d));
    if (p.interrompue) {
      const acte = 'par l’assignation du ' + jjmmaaaa(p.acte) + ' (art. 2241 C. civ.)';
      if (p.recalculer) {
        echeances.push(ligne('warn', 'Prescription interrompue, à recalculer', acte + ' ; le nouveau délai compté de cette date a pris fin le ' +
          jjmmaaaa(p.presc) + ' : vérifiez si l’instance est toujours en cours (art. 2242 C. civ.).'));
      } else {
        echeances.push(ligne(p.rem < 180 ? 'danger' : p.rem < 365 ? 'warn' : '', 'Prescription interrompue', acte +
          ' · nouveau délai jusqu’au ' + jjmmaaaa(p.presc) + ' (art. 2231 C. civ.), tant que l’instance ne le prolonge pas (art. 2242 C. civ.).'));
      }
    } else if (p.dateRef) {
      const fin = jjmmaaaa(p.presc);
      const ton = p.expired || p.rem < 180 ? 'danger' : p.rem < 365 ? 'warn' : '';
      const lendemain = new Date(p.presc.getFullYear(), p.presc.getMonth(), p.presc.getDate() + 1);
      const tardive = evs.find((e) => /^assignation/i.test(type(e)));
      const titre = p.expired ? 'Prescription acquise depuis le ' + jjmmaaaa(lendemain)
        : p.rem === 0 ? 'Prescription : dernier jour aujourd’hui' : 'Prescription ' + pdRel(p.rem);
      const detail = (p.expired ? 'dernier jour le ' + fin + ' · ' : 'le ' + fin + ' · ') + prescNom(p.type) + ', à compter de la date ' +
        (p.dateRefLabel === 'Découverte' ? 'de découverte' : 'd’ouverture') +
        (!tardive ? '. Calcul indicatif : aucune assignation n’est enregistrée dans la frise.'
          : _pdJours(tardive.date, auj) > 0 ? '. L’assignation du ' + fmtDate(String(tardive.date).slice(0, 10)) + ' n’interrompra le délai qu’une fois délivrée.'
            : '. L’assignation du ' + fmtDate(String(tardive.date).slice(0, 10)) + ' est postérieure au dernier jour.');
      echeances.push(ligne(ton, titre, detail));
    } else {
      echeances.push(ligne('', 'Prescription non calculable', 'Renseignez la date d’ouverture ou de découverte.'));
    }
  }

  // Activité
  if (_litDate(l.date)) {
    activite.push(ligne('', 'Ouvert ' + pdRel(_pdJours(l.date, auj)), fmtDate(String(l.date).slice(0, 10))));
  }
  const passes = evs.filter((e) => _pdJours(e.date, auj) <= 0);
  const dernier = passes[passes.length - 1];
  if (dernier) {
    const k = -_pdJours(dernier.date, auj);
    const dormant = ouvert && k > 90 && !(aud && dAud >= 0) && !suivant;
    activite.push(ligne(dormant ? 'warn' : '', 'Dernière étape ' + pdRel(-k) + ' : ' + type(dernier),
      fmtDate(String(dernier.date).slice(0, 10)) + (dormant ? ' · Rien n’est prévu : vérifiez que la procédure avance.' : '')));
  } else {
    activite.push(ligne(ouvert ? 'warn' : '', 'Aucune étape dans la frise', ouvert ? 'Ajoutez la mise en demeure, l’assignation…' : ''));
  }
  const taches = Array.isArray(l.checks) ? l.checks : [];
  if (taches.length) {
    const faites = taches.filter((t) => t && t.done).length;
    const s = faites > 1 ? 's' : '';
    activite.push(ligne(faites === taches.length ? 'ok' : '', 'Checklist : ' + faites + ' tâche' + s + ' faite' + s + ' sur ' + taches.length));
  }

  // À compléter
  const vide = (v) => !String(v == null ? '' : v).trim();
  const a = (t) => evs.some((e) => type(e) === t);
  if (ouvert && vide(l.jur)) manques.push('Juridiction');
  if (vide(l.rg) && (a('Assignation') || aud)) manques.push('N° RG');
  if (!sjMontantLu(l.risque)) manques.push('Montant en jeu');
  if (ouvert && vide(l.avocat) && (l.niv === 'Eleve' || l.niv === 'Critique')) {
    manques.push('Avocat ou conseil (niveau ' + sjNivLabel(l.niv).toLowerCase() + ')');
  }
  if (l.stat === 'En appel' && !a('Appel')) manques.push('Déclaration d’appel dans la frise');
  if (!ouvert && !a('Jugement') && !a('Transaction')) manques.push('Décision ou transaction dans la frise');

  return { echeances, activite, manques };
}

function _pdLigne(x) {
  // Le ton (info, ok, warn, danger) donne le bord et le fond de la ligne (feuille : .pd-<ton>).
  return html`<div class="pd-ligne${x.ton ? ' pd-' + x.ton : ''}"><b>${x.titre}</b>${
    x.detail ? html`<div class="pd-detail">${x.detail}</div>` : ''}</div>`;
}

function renderPointDossier() {
  const corps = document.getElementById('pd-corps');
  const l = DB && DB.lit && DB.lit[currentLitIdx];
  if (!corps || currentLitIdx < 0 || !l) return;
  const c = pdConstats(l);
  const colonne = (titre, lignes) => html`<section class="pd-colonne"><h4>${titre}</h4>${lignes}</section>`;
  const manques = c.manques.length
    ? html`${c.manques.map((m) => _pdLigne({ ton: 'warn', titre: m }))}<button type="button" class="btn btn-sm btn-ghost pd-completer">Compléter la fiche</button>`
    : _pdLigne({ ton: 'ok', titre: 'Rien à compléter', detail: 'Les informations utiles au suivi sont renseignées.' });
  corps.innerHTML = html`<div class="pd-grille">${
    colonne('Échéances', c.echeances.map(_pdLigne))}${colonne('Activité', c.activite.map(_pdLigne))}${colonne('À compléter', manques)}</div>`;
  const bouton = corps.querySelector('.pd-completer');
  if (bouton) bouton.addEventListener('click', () => editLit(currentLitIdx));
}
