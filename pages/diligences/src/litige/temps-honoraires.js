// Temps passé et honoraires d'un litige, relevé d'honoraires, impression d'un document A4 et de la fiche.
// Publie : tpsLit, tpsDuree, tpsFormat, tpsTaux, tpsTva, tpsTotaux, tpsChronoTexte, tpsRendre,
// tpsAjouter, tpsArreter, sjParametres, sjProfil, sjAujourdhui, sjDateLongue, sjEuros,
// sjClientDe, sjImprimer, printFiche.
// Interne : _tpsAjouterSaisie, _tpsDemarrerArreter, _tpsReglage, _tpsReleveCorps, _tpsReporter.
// Inscrit le panneau du temps à l'ouverture d'une fiche (sjApresOuvertureFiche).
// Attend : currentLitIdx, DB, fmtDate, persist, pfAll, sjApresOuvertureFiche, sjAuDemarrage, sjIso,
// sjMontantTexte, sjProfils, toast.
'use strict';

const _SJ_MOIS = ['janvier', 'février', 'mars', 'avril', 'mai', 'juin', 'juillet', 'août', 'septembre', 'octobre', 'novembre', 'décembre'];

// Lu aussi par la minuterie, qui tourne avant qu'un profil n'ait posé la base : par window, sans erreur.
function tpsLit() {
  const db = window.DB, i = window.currentLitIdx;
  return db && Array.isArray(db.lit) && i >= 0 && db.lit[i] ? db.lit[i] : null;
}

function sjParametres() {
  if (!DB.parametres || typeof DB.parametres !== 'object') DB.parametres = { taux: 0, tva: 20, ville: '' };
  return DB.parametres;
}

function sjProfil() {
  const liste = pfAll();
  const p = (Array.isArray(liste) ? liste : []).find((x) => x && x.id === sjProfils._pfActive);
  return { name: (p && p.name) || '', role: (p && p.role) || '' };
}

function sjAujourdhui() { return sjIso(new Date()); }

function sjDateLongue(iso) {
  const t = String(iso == null ? '' : iso);
  const p = t.split('-');
  if (p.length !== 3) return t;
  const mois = _SJ_MOIS[+p[1] - 1];
  return mois ? (+p[2]) + ' ' + mois + ' ' + p[0] : t;
}

function sjEuros(n) {
  const v = Number(n);
  return sjMontantTexte(Math.round((isFinite(v) ? v : 0) * 100) / 100, { decimales: 2, fixes: true });
}

// Durée écrite à la main → minutes (0 quand elle n'est pas comprise). Un nombre seul compte en heures.
function tpsDuree(texte) {
  const t = String(texte == null ? '' : texte).toLowerCase().replace(',', '.').replace(/\s+/g, '');
  let m;
  if ((m = /^(\d+(?:\.\d+)?)h(\d{1,2})?(?:min|mn|m)?$/.exec(t))) return Math.round(parseFloat(m[1]) * 60 + (m[2] ? +m[2] : 0));
  if ((m = /^(\d+):(\d{1,2})$/.exec(t))) return +m[1] * 60 + +m[2];
  if ((m = /^(\d+)(?:min|mn|m)$/.exec(t))) return +m[1];
  if (/^\d+(?:\.\d+)?$/.test(t)) return Math.round(parseFloat(t) * 60);
  return 0;
}

function tpsFormat(min) {
  const n = Math.max(0, +min || 0);
  return Math.floor(n / 60) + ' h ' + String(Math.round(n % 60)).padStart(2, '0');
}

function _tpsNombre(v) {
  const n = parseFloat(String(v).replace(',', '.'));
  return isFinite(n) ? n : 0;
}

function tpsTaux(l) {
  return l && l.taux != null && l.taux !== '' ? _tpsNombre(l.taux) : _tpsNombre(sjParametres().taux);
}

function tpsTva(l) {
  return l && l.tva != null && l.tva !== '' ? _tpsNombre(l.tva) : _tpsNombre(sjParametres().tva);
}

// Montant HT d'une ligne de temps, arrondi au centime (en centimes entiers, pour que les sommes
// ne dérivent pas). Le toFixed absorbe les écarts binaires : 67 min à 187,50 € font 20 937,5 c → 20 938.
function _tpsCentimes(min, taux) {
  return Math.round(+((+min || 0) * taux * 100 / 60).toFixed(6));
}

// Chaque ligne arrondie au centime, HT = somme des lignes arrondies, TVA sur ce HT arrondie au
// centime, TTC = HT + TVA : le relevé s'additionne à la lecture.
function tpsTotaux(l) {
  const entrees = (l && Array.isArray(l.temps) ? l.temps : []).filter((e) => e && +e.min > 0);
  const taux = tpsTaux(l);
  const min = entrees.reduce((s, e) => s + +e.min, 0);
  const htC = entrees.reduce((s, e) => s + _tpsCentimes(e.min, taux), 0);
  const tvaC = Math.round(+(htC * tpsTva(l) / 100).toFixed(6));
  return { min, ht: htC / 100, tva: tvaC / 100, ttc: (htC + tvaC) / 100 };
}

const TPS_REGLE_ARRONDI = 'Montants arrondis au centime ligne par ligne ; total HT = somme des lignes ; ' +
  'TVA calculée sur le total HT et arrondie au centime ; TTC = HT + TVA.';

function tpsChronoTexte(l) {
  if (!l || !l.chrono || !l.chrono.debut) return '00:00:00';
  const s = Math.max(0, Math.floor((Date.now() - l.chrono.debut) / 1000));
  const p = (x) => String(x).padStart(2, '0');
  return p(Math.floor(s / 3600)) + ':' + p(Math.floor(s % 3600 / 60)) + ':' + p(s % 60);
}

function tpsAjouter(l, min, desc, date) {
  if (!Array.isArray(l.temps)) l.temps = [];
  const id = 't' + Date.now().toString(36) + Math.random().toString(36).slice(2, 6).padEnd(4, '0');
  const e = { id, date: date || sjAujourdhui(), min: Math.max(1, Math.round(+min || 0)), desc };
  l.temps.push(e);
  return e;
}

// Arrête le chronomètre du litige et inscrit sa durée ; le texte du champ « diligence » lui revient.
function tpsArreter(l) {
  if (!l || !l.chrono) return 0;
  const min = Math.max(1, Math.round((Date.now() - l.chrono.debut) / 60000));
  const champ = document.getElementById('tps-desc');
  const desc = (champ ? champ.value.trim() : '') || 'Temps chronométré';
  tpsAjouter(l, min, desc, sjAujourdhui());
  delete l.chrono;
  if (champ) champ.value = '';
  return min;
}

function _tpsDemarrerArreter() {
  const l = tpsLit();
  if (!l) return;
  if (l.chrono) {
    const min = tpsArreter(l);
    persist();
    toast(tpsFormat(min) + ' ajoutées au dossier ' + (l.ref || ''));
  } else {
    // Un seul chronomètre par profil : celui qui tournait est arrêté et inscrit.
    for (const autre of DB.lit) if (autre && autre !== l && autre.chrono) tpsArreter(autre);
    l.chrono = { debut: Date.now() };
    persist();
  }
  tpsRendre();
}

function _tpsAjouterSaisie() {
  const l = tpsLit();
  if (!l) return;
  const champ = (id) => document.getElementById(id);
  const min = tpsDuree(champ('tps-duree').value);
  if (!min) { toast('Durée non reconnue : écrivez par ex. 1h30, 45min ou 0,5', 'err'); return; }
  tpsAjouter(l, min, champ('tps-desc').value.trim() || 'Diligence', champ('tps-date').value || sjAujourdhui());
  champ('tps-duree').value = '';
  champ('tps-desc').value = '';
  persist();
  tpsRendre();
}

function _tpsSupprimer(id) {
  const l = tpsLit();
  if (!l || !confirm('Supprimer cette ligne de temps ?')) return;
  l.temps = (l.temps || []).filter((e) => e.id !== id);
  persist();
  tpsRendre();
}

// Taux ou TVA du litige ; une valeur saisie devient aussi celle des litiges qui n'en ont pas.
function _tpsReglage(champ, id) {
  const l = tpsLit();
  if (!l) return;
  const brut = document.getElementById(id).value.trim();
  const v = brut === '' ? '' : _tpsNombre(brut);
  l[champ] = v;
  if (v !== '') sjParametres()[champ] = v;
  persist();
  tpsRendre();
}

function _tpsReporter() {
  const l = tpsLit();
  if (!l) return;
  const ht = tpsTotaux(l).ht;
  if (!ht) { toast('Aucun honoraire chiffré à reporter', 'err'); return; }
  l.honoraires = String(Math.round(ht));
  persist();
  toast('Honoraires engagés : ' + sjEuros(Math.round(ht)) + ' HT');
}

function _tpsSquelette(hote) {
  hote.innerHTML =
    '<h3>Temps et honoraires</h3>' +
    '<div class="tps-chrono-ligne no-print">' +
      '<button type="button" class="btn btn-g" id="tps-chrono-btn">Démarrer</button>' +
      '<span id="tps-chrono" class="tps-chrono" title="Chronomètre du dossier">00:00:00</span>' +
    '</div>' +
    '<div class="tps-saisie no-print">' +
      '<div class="fg"><label for="tps-date">Date</label><input type="date" id="tps-date"></div>' +
      '<div class="fg"><label for="tps-duree">Durée</label><input type="text" id="tps-duree" class="tps-duree" placeholder="1h30, 45min, 0,5"></div>' +
      '<div class="fg tps-fg-desc"><label for="tps-desc">Diligence</label><input type="text" id="tps-desc" placeholder="Recherches, rédaction, rendez-vous…"></div>' +
      '<button type="button" class="btn" id="tps-ajouter">Ajouter</button>' +
    '</div>' +
    '<div class="tps-reglages no-print">' +
      '<div class="fg"><label for="tps-taux">Taux horaire HT (€)</label><input type="number" id="tps-taux" class="tps-taux" step="10" min="0"></div>' +
      '<div class="fg"><label for="tps-tva">TVA (%)</label><input type="number" id="tps-tva" class="tps-tva" step="0.1" min="0"></div>' +
    '</div>' +
    '<div class="tw"><table><thead><tr><th>Date</th><th>Diligence</th><th>Durée</th><th class="tps-montant">Montant HT</th><th></th></tr></thead><tbody id="tps-corps"></tbody></table></div>' +
    '<div id="tps-totaux" class="tps-totaux"></div>' +
    '<div class="tps-actions no-print">' +
      '<button type="button" class="btn btn-o" id="tps-reporter" title="Reporter le total HT dans « Honoraires engagés »">Reporter dans les honoraires</button>' +
      '<button type="button" class="btn btn-g" id="tps-releve">Relevé d\'honoraires (PDF)</button>' +
    '</div>';
  hote.querySelector('#tps-chrono-btn').addEventListener('click', _tpsDemarrerArreter);
  hote.querySelector('#tps-ajouter').addEventListener('click', _tpsAjouterSaisie);
  hote.querySelector('#tps-taux').addEventListener('change', () => _tpsReglage('taux', 'tps-taux'));
  hote.querySelector('#tps-tva').addEventListener('change', () => _tpsReglage('tva', 'tps-tva'));
  hote.querySelector('#tps-reporter').addEventListener('click', _tpsReporter);
  hote.querySelector('#tps-releve').addEventListener('click', _tpsReleve);
}

function tpsRendre() {
  const hote = document.getElementById('tps-panneau');
  const l = tpsLit();
  if (!hote || !l) return;
  if (!document.getElementById('tps-corps')) _tpsSquelette(hote);
  const date = document.getElementById('tps-date');
  if (!date.value) date.value = sjAujourdhui();
  const taux = tpsTaux(l);
  document.getElementById('tps-taux').value = taux ? String(taux) : '';
  document.getElementById('tps-tva').value = String(tpsTva(l));
  const entrees = (Array.isArray(l.temps) ? l.temps : []).slice().sort((a, b) => String(b.date || '').localeCompare(String(a.date || '')));
  document.getElementById('tps-corps').innerHTML = entrees.length
    ? html`${entrees.map((e) => html`<tr><td>${fmtDate(e.date)}</td><td>${e.desc}</td><td class="tps-duree-cellule">${
      tpsFormat(e.min)}</td><td class="tps-montant">${sjEuros(_tpsCentimes(e.min, taux) / 100)}</td><td><button type="button" class="btn btn-sm btn-d no-print" title="Supprimer" data-tps="${
      e.id}">×</button></td></tr>`)}`
    : '<tr><td colspan="5" class="cellule-vide">Aucun temps saisi — démarrez le chronomètre ou ajoutez une diligence</td></tr>';
  document.querySelectorAll('#tps-corps [data-tps]').forEach((b) => b.addEventListener('click', () => _tpsSupprimer(b.getAttribute('data-tps'))));
  const m = tpsTotaux(l);
  document.getElementById('tps-totaux').innerHTML = html`<span>Temps : <b>${tpsFormat(m.min)}</b></span><span>HT : <b>${
    sjEuros(m.ht)}</b></span><span>TVA : <b>${sjEuros(m.tva)}</b></span><span>TTC : <b>${sjEuros(m.ttc)}</b></span>${
    taux ? '' : html`<span class="tps-alerte">Renseignez le taux horaire pour chiffrer les honoraires.</span>`}`;
  const bouton = document.getElementById('tps-chrono-btn');
  bouton.textContent = l.chrono ? 'Arrêter' : 'Démarrer';
  const affichage = document.getElementById('tps-chrono');
  affichage.textContent = tpsChronoTexte(l);
  affichage.style.background = l.chrono ? 'var(--gold-doux)' : '';
}

// Le corps du relevé d'honoraires (fragment html`…`) ; null sans temps saisi.
function _tpsReleveCorps(l) {
  const entrees = (Array.isArray(l.temps) ? l.temps : []).slice().sort((a, b) => String(a.date || '').localeCompare(String(b.date || '')));
  if (!entrees.length) return null;
  const taux = tpsTaux(l), m = tpsTotaux(l), profil = sjProfil(), client = sjClientDe(l);
  const infos = [];
  if (client.nom) infos.push('Client : ' + client.nom);
  if (l.jur) infos.push(l.jur);
  if (l.rg) infos.push('RG ' + l.rg);
  return html`<div class="entete"><div><h1>Relevé d'honoraires</h1><div class="meta">${profil.name}${profil.role ? ' — ' + profil.role : ''}</div></div><div class="meta droite">Édité le ${
    sjDateLongue(sjAujourdhui())}<br>Dossier <b>${l.ref}</b></div></div><p><b>${l.obj}</b>${l.adv ? ' — contre ' + l.adv : ''}<br>${infos.join(' · ')}</p><table><thead><tr><th>Date</th><th>Diligence</th><th class="n">Durée</th><th class="n">Montant HT</th></tr></thead><tbody>${
    entrees.map((e) => html`<tr><td>${fmtDate(e.date)}</td><td>${e.desc}</td><td class="n">${tpsFormat(e.min)}</td><td class="n">${sjEuros(_tpsCentimes(e.min, taux) / 100)}</td></tr>`)}<tr class="tot"><td colspan="3">Total (${
    tpsFormat(m.min)} à ${sjEuros(taux)} HT / h)</td><td class="n">${sjEuros(m.ht)}</td></tr><tr class="tot"><td colspan="3">TVA ${tpsTva(l).toLocaleString('fr-FR')} %</td><td class="n">${
    sjEuros(m.tva)}</td></tr><tr class="tot ttc"><td colspan="3">Total TTC</td><td class="n">${sjEuros(m.ttc)}</td></tr></tbody></table><p class="meta">${TPS_REGLE_ARRONDI}</p>`;
}

function _tpsReleve() {
  const l = tpsLit();
  if (!l) return;
  const corps = _tpsReleveCorps(l);
  if (!corps) { toast('Aucun temps saisi sur ce dossier', 'err'); return; }
  sjImprimer('Relevé d\'honoraires ' + (l.ref || ''), corps);
}

function sjClientDe(l) {
  const contrat = l && l.ctr ? (DB.ctr || []).find((c) => c && c.ref === l.ctr) : null;
  const texte = contrat ? String(contrat.soc || '') : '';
  const soc = texte ? (DB.soc || []).find((s) => s && (s.nom === texte || s.ref === texte)) : null;
  return { nom: (soc && soc.nom) || texte || '', adresse: (soc && soc.adresse) || '', contrat: contrat || null };
}

// Un fragment html`…` : posé tel quel dans l'élément <style> du document imprimé.
const _SJ_STYLE_IMPRESSION = html`@page{size:A4;margin:18mm 16mm}body{font-family:"Funnel Sans",Arial,sans-serif;color:#111;font-size:10.5pt;line-height:1.5;margin:0}h1,h2,h3{font-family:"Zilla Slab",Georgia,serif;font-size:19pt;margin:0 0 4pt}.meta{color:#555;font-size:9pt}.droite{text-align:right}.entete{display:flex;justify-content:space-between;align-items:flex-end;border-bottom:2.5pt solid #000;padding-bottom:6pt;margin-bottom:12pt}table{width:100%;border-collapse:collapse;margin-top:10pt}td,th{border-bottom:.75pt solid #bbb;padding:4pt 5pt;text-align:left;vertical-align:top}th{font-size:8pt;text-transform:uppercase;border-bottom:1.5pt solid #000}.n{text-align:right;font-variant-numeric:tabular-nums}tr.tot td{border:0;font-weight:600}tr.ttc td{font-size:12pt;border-top:1.5pt solid #000}.lettre{font-family:"Zilla Slab",Georgia,serif;font-size:11.5pt;line-height:1.65;white-space:pre-wrap}`;

// Imprime un document A4 autonome dans un cadre invisible, retiré après l'impression (2 min au plus).
// corps : un fragment html`…` (un simple texte reste du texte).
function sjImprimer(titre, corps) {
  const cadre = document.createElement('iframe');
  cadre.setAttribute('aria-hidden', 'true');
  cadre.className = 'sj-cadre-impression';
  document.body.appendChild(cadre);
  let retire = false;
  const retirer = () => { if (!retire) { retire = true; cadre.remove(); } };
  setTimeout(retirer, 120000);
  const polices = new URL('fonts/fonts.css', document.baseURI || location.href).href;
  const doc = cadre.contentDocument;
  doc.open();
  doc.write(String(html`<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><title>${titre}</title><link rel="stylesheet" href="${
    polices}"><style>${_SJ_STYLE_IMPRESSION}</style></head><body>${corps}</body></html>`));
  doc.close();
  const fenetre = cadre.contentWindow;
  const imprimer = () => {
    try {
      fenetre.addEventListener('afterprint', () => setTimeout(retirer, 200));
      fenetre.focus();
      fenetre.print();
    } catch (e) {
      toast('Impression impossible dans cet environnement', 'err');
      retirer();
    }
  };
  const plusTard = () => setTimeout(imprimer, 60);
  if (doc.fonts && doc.fonts.ready) doc.fonts.ready.then(plusTard, plusTard);
  else setTimeout(imprimer, 400);
}

function printFiche() {
  const d = new Date();
  const el = document.getElementById('print-date');
  if (el) el.textContent = String(d.getDate()).padStart(2, '0') + ' ' + _SJ_MOIS[d.getMonth()] + ' ' + d.getFullYear();
  setTimeout(() => window.print(), 120);
}

// Ouverture d'une fiche : le panneau du temps (étape 10, avec la checklist).
sjApresOuvertureFiche((i) => { if (DB.lit[i]) tpsRendre(); });

// Chaque seconde : le chronomètre affiché et le titre de la fenêtre tant qu'un chronomètre tourne.
let _tpsTitre = null;
function _tpsTic() {
  if (_tpsTitre === null) _tpsTitre = document.title;
  const l = tpsLit();
  const affichage = document.getElementById('tps-chrono');
  if (affichage && l && l.chrono) affichage.textContent = tpsChronoTexte(l);
  const db = window.DB;
  const tourne = !!(db && Array.isArray(db.lit) && db.lit.some((x) => x && x.chrono));
  const titre = (tourne ? '⏱ ' : '') + _tpsTitre;
  if (document.title !== titre) document.title = titre;
}
sjAuDemarrage(function () {
  document.addEventListener('DOMContentLoaded', () => { _tpsTitre = document.title; setInterval(_tpsTic, 1000); });
});
